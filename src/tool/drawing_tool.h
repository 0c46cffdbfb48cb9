#pragma once
// tundrix-tool comes as two programs. tundrix-tool itself holds the commands
// over data files (check, convert, export to GeoJSON, contour) and loads
// neither Qt nor GDAL, PROJ or libgps, so that a command over a data file
// pays nothing for them; every other command line (where, gnss, import, the
// other export formats, render, print, sheets, the list of all commands, one
// it does not know) goes to tundrix-tool-gui, which lies beside it and holds
// them all.

namespace tundrix::tool {

// Whether this program runs the command line itself.
bool RunsHere(int argc, char** argv);

// Becomes tundrix-tool-gui with the same command line; returns only when
// that program cannot be started (with kExitFailed, the reason printed).
int RunInDrawingTool(char** argv);

}  // namespace tundrix::tool
