/*
 * Gives the file commands one way to get a path from the user and one way to turn the result of a
 * whole-file read into their shared status codes.
 */
#include "patch/patch_file.h"

#include "platform/file.h"
#include "platform/file_dialog.h"

bool chooseFile(void* ownerWindow, FileDialog* dialog, const PatchFileKind& kind, bool save,
                char (&chosen)[kCommandPathCapacity]) {
    for (char& c : chosen) c = '\0';
    if (dialog == nullptr) return false;
    const bool picked =
        save ? dialog->chooseSavePath(ownerWindow, kind.saveTitle, kind.filterName, kind.pattern, chosen)
             : dialog->chooseOpenPath(ownerWindow, kind.openTitle, kind.filterName, kind.pattern, chosen);
    // Whatever the chooser did, the room for an extension stays free.
    chosen[kDialogPathCapacity - 1] = '\0';
    // A chooser that reports success but leaves the text empty counts as cancelled.
    return picked && chosen[0] != '\0';
}

int32_t readPatchFile(const char* path, FileBytes& bytes) {
    switch (readWholeFile(path, bytes)) {
    case FileRead::done: return 0;
    case FileRead::noMemory: return kNoMemory;
    case FileRead::cannotOpen: break;
    }
    return kCannotOpen;
}
