#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/editor_controller.h"
#include "formats/lv2/abi.h"
#include "instance/session_state.h"
#include "patch/store_lock.h"

// The editor's plug-in as an LV2 user interface sees it: a copy of the plug-in's session that port
// events and the plug-in's notify messages keep current, parameter changes sent as port writes, drags
// announced through the host's touch feature, and the store after a file command or a clear sent
// whole as one atom message.
class Lv2EditorController : public EditorController, public StoreLock {
public:
    // touch is the host's gesture feature, or null.
    Lv2EditorController(LV2UI_Write_Function write, LV2UI_Controller host, LV2_URID eventTransfer, LV2_URID chunkType,
                        const LV2UI_Touch* touch);

    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void getParameterName(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void beginEdit(int32_t index) override { touchPort(index, true); }
    void endEdit(int32_t index) override { touchPort(index, false); }

    int32_t getProgram() override { return session.currentProgram; }
    void setProgram(int32_t program) override;
    void getProgramName(char* name) override;
    // The plug-in's current program is the one that plays; unknown until its session arrived.
    int32_t playingProgram() override { return sessionKnown ? session.currentProgram : -1; }
    void programName(int32_t program, char* name) override;
    ProgramStore& programs() override { return session.programs; }
    StoreLock& programLock() override { return *this; }
    void programsChanged() override {}

    bool clipOutput() override { return clip; }
    void setClipOutput(bool on) override;
    int32_t soundingVoiceCount() override { return voices; }
    int32_t refusedStateCount() override { return refusals; }
    void keepHostAlive() override {}

    // The editor runs on one thread, so the lock only marks when the store has changed.
    void lock() override {}
    void unlock() override;

    // A control port's value from the host.
    void controlChanged(uint32_t port, float value);
    // The plug-in's session from its notify port, or its notice of a refused state; false for anything else.
    bool sessionArrived(const uint8_t* data, size_t size);
    // Asks the plug-in for its session.
    void requestSession();

private:
    void writeControl(uint32_t port, float value);
    void touchPort(int32_t index, bool grabbed);

    LV2UI_Write_Function write;
    LV2UI_Controller host;
    LV2_URID eventTransfer;
    LV2_URID chunkType;
    const LV2UI_Touch* touch;
    SessionState session;
    bool clip = true;
    int32_t voices = 0;
    int32_t refusals = 0;
    bool sessionKnown = false;
};
