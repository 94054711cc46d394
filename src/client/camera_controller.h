// State of obj_CameraController; its fields arrive with the rules that use them.
#pragma once

struct obj_CameraController {
};
