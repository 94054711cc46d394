// State of obj_MapController; its fields arrive with the rules that use them.
#pragma once

struct obj_MapController {};
