// State of obj_SimulationController; its fields arrive with the rules that use them.
#pragma once

struct obj_SimulationController {
};
