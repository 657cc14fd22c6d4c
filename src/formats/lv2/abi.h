#pragma once

#include <cstddef>
#include <cstdarg>
#include <cstdint>

// The records, callback types and numbers of the LV2 binary interface that the plug-in uses, as hosts
// lay them out: the plug-in descriptor, host features, URI mapping, atom sequences and state.
extern "C" {

using LV2_Handle = void*;

// A host feature offered at instantiation or to a state call; the list ends with a null pointer.
struct LV2_Feature {
    const char* URI;
    void* data;
};

struct LV2_Descriptor {
    const char* URI;
    LV2_Handle (*instantiate)(const LV2_Descriptor* descriptor, double sample_rate, const char* bundle_path,
                              const LV2_Feature* const* features);
    void (*connect_port)(LV2_Handle instance, uint32_t port, void* data_location);
    void (*activate)(LV2_Handle instance);
    void (*run)(LV2_Handle instance, uint32_t sample_count);
    void (*deactivate)(LV2_Handle instance);
    void (*cleanup)(LV2_Handle instance);
    const void* (*extension_data)(const char* uri);
};

using LV2_Descriptor_Function = const LV2_Descriptor* (*)(uint32_t index);

// URI mapping: the host gives every URI a small non-zero number, the same for the whole process.
using LV2_URID = uint32_t;
struct LV2_URID_Map {
    void* handle;
    LV2_URID (*map)(void* handle, const char* uri);
};

// An atom: a size (of the body that follows, in bytes) and a mapped type.
struct LV2_Atom {
    uint32_t size;
    uint32_t type;
};

// One timed event of a sequence; its body's bytes follow the record.
struct LV2_Atom_Event {
    union {
        int64_t frames;
        double beats;
    } time;
    LV2_Atom body;
};

struct LV2_Atom_Sequence_Body {
    uint32_t unit;
    uint32_t pad;
};

// Events follow the body, each padded to a multiple of eight bytes.
struct LV2_Atom_Sequence {
    LV2_Atom atom;
    LV2_Atom_Sequence_Body body;
};

// State.
using LV2_State_Handle = void*;

enum LV2_State_Flags : uint32_t {
    LV2_STATE_IS_POD = 1u << 0,
    LV2_STATE_IS_PORTABLE = 1u << 1,
    LV2_STATE_IS_NATIVE = 1u << 2,
};

enum LV2_State_Status : int {
    LV2_STATE_SUCCESS = 0,
    LV2_STATE_ERR_UNKNOWN = 1,
    LV2_STATE_ERR_BAD_TYPE = 2,
    LV2_STATE_ERR_BAD_FLAGS = 3,
    LV2_STATE_ERR_NO_FEATURE = 4,
    LV2_STATE_ERR_NO_PROPERTY = 5,
    LV2_STATE_ERR_NO_SPACE = 6,
};

using LV2_State_Store_Function = LV2_State_Status (*)(LV2_State_Handle handle, uint32_t key, const void* value,
                                                      size_t size, uint32_t type, uint32_t flags);
using LV2_State_Retrieve_Function = const void* (*)(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                                                    uint32_t* flags);

struct LV2_State_Interface {
    LV2_State_Status (*save)(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle,
                             uint32_t flags, const LV2_Feature* const* features);
    LV2_State_Status (*restore)(LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                                uint32_t flags, const LV2_Feature* const* features);
};

// Plug-in user interfaces.
using LV2UI_Handle = void*;
using LV2UI_Controller = void*;
using LV2UI_Widget = void*;
// Sends a value to one of the plug-in's ports: protocol 0 is a float for a control port, or the URID
// of atom:eventTransfer for an atom given whole to an atom input port.
using LV2UI_Write_Function = void (*)(LV2UI_Controller controller, uint32_t port_index, uint32_t buffer_size,
                                      uint32_t port_protocol, const void* buffer);

struct LV2UI_Descriptor {
    const char* URI;
    LV2UI_Handle (*instantiate)(const LV2UI_Descriptor* descriptor, const char* plugin_uri, const char* bundle_path,
                                LV2UI_Write_Function write_function, LV2UI_Controller controller, LV2UI_Widget* widget,
                                const LV2_Feature* const* features);
    void (*cleanup)(LV2UI_Handle ui);
    // A port's new value: format 0 for a control port's float, or atom:eventTransfer for an atom.
    void (*port_event)(LV2UI_Handle ui, uint32_t port_index, uint32_t buffer_size, uint32_t format, const void* buffer);
    const void* (*extension_data)(const char* uri);
};

using LV2UI_Descriptor_Function = const LV2UI_Descriptor* (*)(uint32_t index);

using LV2UI_Feature_Handle = void*;

// The host's log: printf-style messages of a mapped type (log:Error, log:Warning, ...).
using LV2_Log_Handle = void*;
struct LV2_Log_Log {
    LV2_Log_Handle handle;
    int (*printf)(LV2_Log_Handle handle, LV2_URID type, const char* format, ...);
    int (*vprintf)(LV2_Log_Handle handle, LV2_URID type, const char* format, va_list arguments);
};

// The host's gesture feature: grabbed is true when a drag on the port's control begins, false when it ends.
struct LV2UI_Touch {
    LV2UI_Feature_Handle handle;
    void (*touch)(LV2UI_Feature_Handle handle, uint32_t port_index, bool grabbed);
};

// The host's resize feature: the UI asks for its window's size in pixels; 0 means granted.
struct LV2UI_Resize {
    LV2UI_Feature_Handle handle;
    int (*ui_resize)(LV2UI_Feature_Handle handle, int width, int height);
};

// One value of the host's options feature; the host's array ends with an entry whose key is 0 and
// whose value is null.
enum LV2_Options_Context : int32_t {
    LV2_OPTIONS_INSTANCE = 0,
    LV2_OPTIONS_RESOURCE,
    LV2_OPTIONS_BLANK,
    LV2_OPTIONS_PORT
};
struct LV2_Options_Option {
    LV2_Options_Context context;
    uint32_t subject;
    LV2_URID key;
    uint32_t size;
    LV2_URID type;
    const void* value;
};

// The host calls idle often from its interface thread; a non-zero answer means the UI has closed.
struct LV2UI_Idle_Interface {
    int (*idle)(LV2UI_Handle ui);
};

}  // extern "C"

// Total size of an event with a body of bodySize bytes, padded as sequences lay events out.
constexpr uint32_t atomEventStride(uint32_t bodySize) {
    return (static_cast<uint32_t>(sizeof(LV2_Atom_Event)) + bodySize + 7u) & ~7u;
}
