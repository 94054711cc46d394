// State of obj_UIController; its fields arrive with the rules that use them.
#pragma once
#include <string>

struct obj_UIController {
    // Combat replay availability cache: the replay text last tested and its verdict.
    std::string ReplayValidationText;
    bool ReplayValidationResult = false;
};
