// kit_font.h - the kit's fonts: registered TrueType faces and glyph atlases.
//
// Backend-free (FreeType rasterises on the processor), so the null backend
// measures and lays out text exactly as the gl one draws it. A glyph atlas
// holds the glyphs of one face at one pixel size in a single-channel bitmap
// that the backend keeps as a texture. Never included by the game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "kit_backend.h"

// Registers every face of a TrueType / OpenType file (path in code page 932).
// Returns the number of faces added, 0 when the file cannot be read or parsed.
int KitFont_Register(const char* path);

// Makes the face with this family name current. 0 when such a face is
// registered (or is the system font); -1 when a fallback was chosen: the last
// registered face, else the system font (DejaVu Sans where installed).
int KitFont_Select(const char* family);

// Family name of the current face ("" when no font can be found at all).
std::string KitFont_CurrentFamily();

// Lays out a text (code page 932 bytes) in the current face at a pixel size
// with its top-left corner at (x, y): one quad per visible glyph in texel
// coordinates of the atlas *texture. A line feed starts a new line. Returns
// the width of the widest line in pixels. *texture is 0 when nothing can be
// drawn (no font, or a backend without textures).
int KitFont_Layout(const char* text, int size, int x, int y, std::vector<KitQuad>* quads, unsigned* texture);

// Drops every atlas and its texture and forgets the current face; the
// registered files stay registered, as with the system's font table.
void KitFont_ReleaseAtlases();

// Forgets every registered file as well (tests start from an empty table).
void KitFont_UnregisterAll();
