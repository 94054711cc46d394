// State of obj_InputController; its fields arrive with the rules that use them.
#pragma once

struct obj_InputController {
};
