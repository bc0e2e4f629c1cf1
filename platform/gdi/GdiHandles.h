#pragma once

// The objects behind the drawing handles. Only the kinds and the
// inheritance are public, so that every handle converts to HGDIOBJ; the
// drawing layer keeps the contents.

#include "platform/base/WinTypes.h"

struct GdiObject
{
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    int objectType = 0; // OBJ_PEN, OBJ_BRUSH, ...

protected:
    explicit GdiObject(int type) : objectType(type) {}
};

struct DcObject : GdiObject
{
protected:
    using GdiObject::GdiObject;
};

struct BitmapObject : GdiObject
{
protected:
    using GdiObject::GdiObject;
};

struct BrushObject : GdiObject
{
protected:
    using GdiObject::GdiObject;
};

struct PenObject : GdiObject
{
protected:
    using GdiObject::GdiObject;
};

struct FontObject : GdiObject
{
protected:
    using GdiObject::GdiObject;
};

struct RegionObject : GdiObject
{
protected:
    using GdiObject::GdiObject;
};

struct PaletteObject : GdiObject
{
protected:
    using GdiObject::GdiObject;
};

// Icons and cursors are window-system objects, not drawing objects.
struct IconObject
{
    virtual ~IconObject() = default;
    IconObject(const IconObject&) = delete;
    IconObject& operator=(const IconObject&) = delete;

protected:
    IconObject() = default;
};
