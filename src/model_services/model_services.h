// model_services.h - the services the model reader calls: the handle table
// of model bases, code-page conversion, paths, texture images, and the
// completion of a base after reading.
//
// They sit beneath both the reader and the kit core, so neither calls the
// other's way up: the kit core makes instances from the bases kept here.
// Never included by the game. Paths are code page 932 byte strings (relative
// paths count from the working directory); wide text is UTF-16. A base
// belongs to the handle table from CreateHandle until ReleaseHandle; a
// pointer from GetModelBase stays valid until its handle is released.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kit_math.h"    // NormalizeVector
#include "model_base.h"

// Handles -------------------------------------------------------------------
enum KitHandleKind {
    HANDLE_KIND_MODEL_BASE = 1,
};

// A new handle whose object starts empty, in the first free slot; -1 for an
// unknown kind; throws std::bad_alloc when memory runs out. Asynchronous
// loading is not offered: async is accepted and ignored.
int CreateHandle(KitHandleKind kind, int async);
// Frees everything the object owns. A base the kit has drawn is released
// through the kit (kit_model.cpp), which first lets the backend drop its copies.
int ReleaseHandle(KitHandleKind kind, int handle);
ModelBase* GetModelBase(ModelBaseHandle base);        // null for a bad or released handle
void KitModelBases_ReleaseAll();
int KitModelBases_Count();   // live bases
// Read handles of the file layer (OpenReadFile) not yet closed.
int KitFiles_Count();
// The file layer for the kit's own code: ReadWholeFile, the conversions and
// MakePrintableText of kit_file.h without their guard (kit_guard.h). They throw when memory
// runs out, so that the public call that uses them fails as a whole rather
// than going on with an empty file, text or path.
int KitReadWholeFile(const char* path, std::string& out);
std::string KitConvertCp932ToUtf8(const char* text);
std::string KitConvertUtf8ToCp932(const char* text);
std::string KitMakePrintableText(std::string_view text, size_t maxBytes = std::string_view::npos);
// A kit path (code page 932) as a line shows it: converted to UTF-8, then
// made printable as a whole.
std::string KitMakePrintablePath(const char* path);
// FindDataFolder with the program's folder given (it reads /proc/self/exe).
int FindDataFolderFrom(const char* const* content, int count, const std::string& programFolder);

// The largest model base the kit gives memory to, records and areas
// together. A reader sizes a file's model data before it allocates and
// refuses a file beyond this, as an allocation that failed.
constexpr size_t kModelBaseMemoryLimit = size_t(1) << 30;
// The most a model base's texture images take together, apart from the
// limit above: four of the largest images the decoder accepts. A record
// counts once however often the chain names it; records that name one file
// again and again cannot multiply it past this.
constexpr uint64_t kModelTextureMemoryLimit = 4 * uint64_t(4) * kMaxImageSide * kMaxImageSide;

// Character codes --------------------------------------------------------------
enum : int {
    CODE_PAGE_CP932 = 932,
    CODE_PAGE_UTF8 = 65001,
    CODE_PAGE_UTF16 = 1200,   // little-endian char16_t units
};

// Converts the NUL-terminated text src (char or char16_t units by its code
// page) into dest, which holds destBytes bytes. Returns the bytes written,
// terminator included, or -1 when they do not fit or a code page is unknown.
// It converts straight into dest and stops at the first character that does
// not fit, so it reads no more of src than dest can take (a -1 may leave
// part of the text in dest) and takes no memory that grows with the text.
// Bytes that are not valid in the source encoding, and characters the
// destination cannot hold, become '?'.
int ConvertCharCode(const void* src, int srcCodePage, void* dest, size_t destBytes, int destCodePage);

// UTF-16 text as UTF-8 (invalid units become '?'); for output and paths.
std::string ConvertWideToUtf8(const char16_t* text);

// The well-formed UTF-8 character at text: its length in bytes (1 to 4),
// with its code point in c; 0 when the bytes there begin none (a byte that
// only continues a character, a character cut short, an overlong form, a
// surrogate, a code point above U+10FFFF). It reads at most left bytes and
// none after a byte that continues no character, so a NUL-terminated text
// may give a limit past its end.
int ReadUtf8Character(const unsigned char* text, size_t left, char32_t& c);

// Whether a character is one a terminal acts on rather than shows: C0
// (below U+0020), DEL and C1 (U+0080 to U+009F). Whatever prints text from
// a file escapes these (KitMakePrintableText; mv1dump's JSON).
bool IsControlCharacter(char32_t c);

// Paths ----------------------------------------------------------------------
// The texture path (wide) as a path the kit's file layer opens: "\" becomes
// "/", an absolute path ("/x", "\x", "C:x") stays absolute, a relative one is
// joined to folder (which ends in "/" or "\", or is null: the path is taken
// as it stands), and "." and ".." segments are resolved. Code page 932.
std::string MakeAbsolutePath(const char16_t* path, const char* folder);

// Texture images ----------------------------------------------------------------
// Reads a texture file for a model instead of the kit's file layer; 0 with
// the file's bytes, -1 when it cannot be read.
typedef int (*TextureReader)(const char* path, std::string& bytes);

// The side of the white image that stands in for a texture file that cannot be read.
constexpr int kBuiltinTextureSide = 8;

struct ModelTextureRequest {
    const char* colorPath = nullptr;  // null for none
    const char* alphaPath = nullptr;  // null: the colour path with "_a" before its extension is tried
    int bump = 0;                     // the colour image is a height map: make a normal map of it
    float bumpDistance = 1.0f;        // between neighbouring height samples (at least 1e-6)
    int reverse = 0;                  // turn the image by 180 degrees
    int opaqueBmp = 0;                // a 32-bit BMP whose alpha is all zero is opaque
    TextureReader reader = nullptr;   // null: the kit's file layer
    int skipImages = 0;               // read no file, make no image
};

struct ModelTextureResult {
    int64_t colorFileSize = 0;        // bytes read, 0 when none
    int64_t alphaFileSize = 0;
    DecodedImage image;
    bool hasImage = false;
    bool semiTransparent = false;
    bool builtin = false;             // the colour file could not be read: 8 x 8 white
};

// Builds a model texture's image from its colour and alpha files. A colour
// file that cannot be read is retried with a ".bmp" ending as "bin" (some
// exporters rename them), then replaced by the 8 x 8 white image. Without an
// alpha path, "<name>_a.<ext>" is used when it exists; an alpha path that
// cannot be read gets the white image. The alpha image's red channel becomes
// the image's alpha. 0, or -1 when a file that was read cannot be decoded.
int LoadModelTexture(const ModelTextureRequest& request, ModelTextureResult& result);

// Geometry ---------------------------------------------------------------------
// (NormalizeVector, the model data's unit-vector rule, is the kit's math.)

// Tangents and binormals of the mesh's vertices from its positions and first
// UV set, written into its frame's normals (orthogonal to each normal).
void BuildMeshTangents(ModelBase& base, int mesh);

// A frame's rest matrix relative to its parent: scale, pre-rotation,
// rotation, inverse post-rotation, translation (row vectors, applied left to
// right), or the translation alone, or the identity, when nothing else is
// set. kind (may be null) receives 2, 1 or 0 for the three cases. A scale
// within 1e-7 of 1 counts as no scale.
Matrix4 MakeFrameRestMatrix(const ModelFrame& frame, int* kind);

// Whether a scale component lies outside [0.99999988, 1.00000012] (the
// float32 neighbours of 1 still count as 1).
bool IsFrameScaled(const ModelFrame& frame);

// Whether a mesh must be drawn with the semi-transparent pass: not blend
// mode 1 with parameter 255, or its colour not opaque (vertex colours or the
// material's diffuse alpha), or a semi-transparent first diffuse texture.
bool IsMeshSemiTransparent(const ModelBase& base, int mesh);

// A triangle list's vertex kind: its skinning kind (0-3) plus 4 when its
// material has a normal map; -1 for a bad list or a kind above 3.
int GetTriangleListVertexKindOf(const ModelBase& base, int list);

// Model-base set-up after reading ----------------------------------------------
// The reader completes every base with these, in this order, before it hands
// the handle out; each expects a base that passed the reader's validation.

// Every frame's scaled flag, matrix kind, local rest matrix (MakeFrameRestMatrix),
// world matrix (local x parent's world, in list order; local alone for a frame
// without parent or with FRAME_IGNORES_PARENT) and its inverse.
void SetupModelBaseMatrices(ModelBase& base);

// Every mesh's semiTransparent (IsMeshSemiTransparent).
void SetupMeshTransparency(ModelBase& base);

// Packed drawing (many copies in one batch) suits only rigid models without
// shapes whose frames' matrices fit one list's palette of kMaxListBones:
// sets packedDrawMax to the copies per batch, or switches packedDraw off.
void SetupPackedDrawInfo(ModelBase& base);

// Merges positions of a frame that are equal in place and skin weights,
// pointing the frame's mesh vertices at the one kept; 0, or -1 for a bad
// handle.
int OptimizeModelPositions(ModelBaseHandle handle);

// Recomputes every normal that the frames' faces touch: the sum of the unit
// normals of the faces at it that lie within smoothingAngle (radians) of
// their mean, made unit length; tangents follow. async is accepted and
// ignored. 0, or -1 for a bad handle.
int RebuildModelNormals(ModelBaseHandle handle, float smoothingAngle, int async);

// Fills the list's vertex buffer (ListVertex layouts, model_base.h) from its
// mesh: positions, normals, tangents, colours and UVs of the vertices its
// vertex numbers name, with the skin weights its kind carries. Kinds 1 and 2
// hold each weight's bone as its position in the list's bones; a weight
// whose bone the list lacks, or beyond the kind's slots, is dropped.
void SetupTriangleListVertices(ModelBase& base, int list);

// Lists the list's outline triangles (all three vertices with a toon-edge
// value of at least 0.0001) in outlineIndices at its firstIndex, in order,
// and sets outlineCount to their indices.
void SetupToonOutlineList(ModelBase& base, int list);
