#pragma once

#include "platform/file_dialog.h"

// The desktop's own chooser, from the editor's back-end for the OS.
FileDialog& systemFileDialog();
