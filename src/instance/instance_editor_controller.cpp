#include "instance/instance_editor_controller.h"

void InstanceEditorController::setParameter(int32_t index, float value) {
    if (index < 0 || index >= kParamCount) return;
    instance.setParameterValue(index, value);
    host.parameterEdited(index, value);
}

void InstanceEditorController::setProgram(int32_t program) {
    instance.selectProgram(program);
    host.programSelected();
}
