#include <windows.h>
#include <commdlg.h>

#include <string>

#include "editor/system_file_dialog.h"

namespace {

class CommonFileDialog : public FileDialog {
public:
    bool chooseOpenPath(void* owner, const char* title, const char* filterName, const char* pattern,
                        char* path) override {
        return choose(false, owner, title, filterName, pattern, path);
    }
    bool chooseSavePath(void* owner, const char* title, const char* filterName, const char* pattern,
                        char* path) override {
        return choose(true, owner, title, filterName, pattern, path);
    }

private:
    static bool choose(bool save, void* owner, const char* title, const char* filterName, const char* pattern,
                       char* path) {
        // One name and pattern pair, the list ending in an empty name.
        std::string filter = filterName;
        filter += '\0';
        filter += pattern;
        filter += '\0';
        filter += '\0';
        OPENFILENAMEA record = {};
        // The classic record (76 bytes on 32-bit Windows); the fields added later stay unused.
        record.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
        record.hwndOwner = static_cast<HWND>(owner);
        record.lpstrFilter = filter.c_str();
        record.lpstrFile = path;
        record.nMaxFile = kDialogPathCapacity;
        record.lpstrTitle = title;
        record.Flags = OFN_HIDEREADONLY;
        return (save ? GetSaveFileNameA(&record) : GetOpenFileNameA(&record)) != FALSE;
    }
};

}  // namespace

FileDialog& systemFileDialog() {
    static CommonFileDialog dialog;
    return dialog;
}
