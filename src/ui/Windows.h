#pragma once

// Creates the program's ten windows in their fixed order; they live until DestroyWindows.
void CreateWindows();
void DestroyWindows();
