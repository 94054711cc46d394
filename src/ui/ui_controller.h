// State of obj_UIController; its fields arrive with the rules that use them.
#pragma once

struct obj_UIController {
};
