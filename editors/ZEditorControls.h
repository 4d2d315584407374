#pragma once
// The element creators of this folder: "coloreditor", "colorselectbutton"
// (the kind that opens the colour editor) and "vector2deditor", each built
// with a value of its own that is not yet valid. The program's start-up and
// the tests call InstallEditorControls once; repeated calls change nothing.

void InstallEditorControls();
