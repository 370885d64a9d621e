// The launcher's push button: a 1-pixel frame around a push button face
// that may show a picture left of its text.
#pragma once

#include "gadget/GPushButton.h"

#include <string>

class CGBitmapFile;

class CGmyButton : public CGPushButton {
    GADGET_DECLARE_CLASS()

public:
    // picture may be null or absent. The text is drawn in the face (a null
    // face: the font of the build flavour) at the font height.
    CGmyButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
               int fontHeight, const char* text, CGBitmapFile* picture, const char* face = nullptr);

    void DrawRaisedFace(CDC* dc) override;
    void DrawPressedFace(CDC* dc) override;

    CGBitmapFile* GetPicture() const { return m_picture; }

private:
    // The frame and face; answers the rectangle inside them.
    CRect DrawFace(CDC* dc, bool pressed);
    // The picture in its square at the inner top-left; answers the
    // rectangle left for the text.
    CRect DrawPicture(CDC* dc, const CRect& inner);

    CGBitmapFile* m_picture;
};

// The font of the launcher's button texts: the face at the height, or the
// flavour's font for a null face.
class CGFont;
CGFont* GetLauncherFont(const char* face, int height, int flags);
