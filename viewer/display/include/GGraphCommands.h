// What the user's actions inside the Graph window do. BuildGraphWindow binds
// these to the gadgets of every pane with the data document as the callback
// data; each writes the choice into the pane's record of the current display
// group or into the document, marks the document modified when something
// changed, updates the pane and tells the other windows.
#pragma once

class CGPrimitive;

namespace graphcmd {

// The pane clicked: it becomes the document's selected pane (22 to all).
void OnPaneClicked(CGPrimitive* pane, int event, void* data);
// Tool bar: Show Alarm (11 to the other windows), Zoom In and Out, the zone
// and grid selectors, Clip Waveform and the four cursor buttons.
void OnShowAlarm(CGPrimitive* button, int event, void* data);
void OnZoomIn(CGPrimitive* button, int event, void* data);
void OnZoomOut(CGPrimitive* button, int event, void* data);
void OnZoneSelector(CGPrimitive* selector, int event, void* data);
void OnGridSelector(CGPrimitive* selector, int event, void* data);
void OnClip(CGPrimitive* button, int event, void* data);
void OnCursorButton(CGPrimitive* button, int event, void* data);
// Drops: a value axis on the axis box (off the graph), an axis button on the
// graph (on it); 4 to all.
void OnAxisDroppedOnBox(CGPrimitive* box, int event, void* data);
void OnButtonDroppedOnGraph(CGPrimitive* graph, int event, void* data);
void OnCurtain(CGPrimitive* button, int event, void* data);
// The user moved a graph cursor: 8 or 9 to the other panes and windows.
void OnGraphCursorMoved(CGPrimitive* cursor, int event, void* data);
// Another channel chosen in the axis box (14 to the other windows).
void OnAxisBoxChanged(CGPrimitive* box, int event, void* data);
void OnGridGrey(CGPrimitive* scale, int event, void* data);
void OnBackgroundGrey(CGPrimitive* scale, int event, void* data);
void OnStripHandleReleased(CGPrimitive* handle, int event, void* data);
void OnTripMoved(CGPrimitive* trip, int event, void* data);
void OnChannelCheck(CGPrimitive* check, int event, void* data);
void OnZoneBarChanged(CGPrimitive* button, int event, void* data);
// Another group tab chosen: 10 to all, then 9 to the other windows.
void OnGroupTab(CGPrimitive* strip, int event, void* data);

// The zoom steps next to `step` in the pane's table: smaller (Zoom In) and
// larger (Zoom Out); the step itself when there is none.
int NextSmallerZoom(int step);
int NextLargerZoom(int step);

} // namespace graphcmd
