#pragma once

struct Forms;

// Connects the main window to the project commands, the analysis form, the
// program properties and the update dialog: the File menu's project,
// properties and recent entries, the toolbar, "Check for update...", the
// update indicator and the steps of the show handler that belong to them.
// Creates forms().Projects.
void WireMainWindow(Forms& forms);
