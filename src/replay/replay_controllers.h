// State of the combat replay and turn replay viewers.
#pragma once

struct obj_CombatReplay {};

struct obj_TurnReplay {};
