#pragma once

// CPU seconds the process has used so far, user and system time together.
double processCpuSeconds();
