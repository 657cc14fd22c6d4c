#pragma once

#include "arguments.h"

// The commands of claphost, each taking the command line after the tool's name.
int renderCommand(const Arguments& args);
int paramsCommand(const Arguments& args);
int editCommand(const Arguments& args);
