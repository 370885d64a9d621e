// The viewer's own mouse cursors (the value axes' hover, dragging and
// dropping cursors): their pictures come from the program's cursor
// resources once this is called at start.
#pragma once

void RegisterViewerCursors();
