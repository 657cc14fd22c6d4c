#pragma once

#include <cstdint>

#include "dsp/noise_source.h"
#include "dsp/rate_tables.h"
#include "dsp/voice.h"
#include "engine/note_bookkeeping.h"
#include "patch/parameter_ids.h"
#include "patch/parameter_table.h"
#include "patch/program_store.h"

class NoiseStream;

// The synthesiser without its host shell: programs, voices, global settings and note logic.
class SynthEngine {
public:
    static constexpr int kMaxVoices = 16;
    static constexpr int kFirstGlobal = param::kNotelogic;

    SynthEngine();
    SynthEngine(const SynthEngine&) = delete;
    SynthEngine& operator=(const SynthEngine&) = delete;

    // Parameters and programs.
    void setParameterValue(int index, int step, int32_t program);
    int getParameterValue(int index, int32_t program);
    void applyParameterToVoices(int index, int value, int32_t program);
    void selectProgram(int32_t program);
    int32_t currentProgram() const { return currentProgram_; }
    ProgramStore& programs() { return programs_; }
    const uint8_t* globalValues() const { return globalValues_; }

    // Engine state.
    void setSampleRate(float rate);
    float sampleRate() const { return tables_.sampleRate; }
    void setVoiceCount(int count);
    int voiceCount() const { return voiceCount_; }
    void setVolume(int32_t step);
    void reset();
    bool clipOutput() const { return clipOutput_; }
    void setClipOutput(bool on) { clipOutput_ = on; }
    const RateTables& tables() const { return tables_; }
    float bend() const { return bend_; }
    float tune() const { return tune_; }
    float bendRange() const { return bendRange_; }
    float transpose() const { return transpose_; }

    // MIDI and audio.
    void handleMidiMessage(uint32_t message);
    void renderBlock(float* left, float* right, int32_t frames);

    // Voice operations; v is a voice number below the voice count.
    Voice& voice(int v) { return voices_[v]; }
    int voiceProgram(int v) const { return voices_[v].program; }
    void loadProgramIntoVoice(int v, int32_t program);
    float voiceNote(int v) const { return voices_[v].note; }
    void setVoicePitch(int v, float pitch);
    void startVoiceNote(int v, int note, bool retrigger);
    void triggerVoice(int v, int note, int velocity);
    void releaseVoice(int v);
    void stopAllVoices();
    bool isVoiceGateOn(int v) const { return voices_[v].gate != 0; }
    bool isVoiceSounding(int v) { return ::isVoiceSounding(voices_[v]); }
    // Voices still sounding; counting retires none, so it never changes the sound.
    int countSoundingVoices() const;
    void applyVelocityRoute(int v, int velocity, int parameter, int scale, int offset);
    void refreshPitches();

    // Note logic.
    const NoteBookkeeping& notes() const { return notes_; }
    void resetNoteState();
    int selectHeldNote(int priority) const;
    void noteOn(int note, int velocity);
    void noteOff(int note);

private:
    void applyGlobalSetting(int index, int step);
    void setNotelogic(int step);
    void loadCurrentProgramIntoVoices();
    void applyVelocityRouteIfOn(int v, int velocity);
    void monoNoteOn(int note, int velocity);
    void monoNoteOff(int note);
    void polyNoteOn(int note, int velocity);
    int choosePolyVoice();
    void assignNoteToVoice(int v, int note, int velocity);
    void renderVoice(Voice& voice, NoiseStream& noise, float* left, float* right, int32_t frames);
    void renderVoiceGroup(Voice* const voices[], float* left, float* right, int32_t frames);
    void rewriteHeldPositions();

    NoiseSource noise_;
    ProgramStore programs_;
    RateTables tables_;
    int32_t volumeStep_ = 0;
    bool clipOutput_ = true;
    // Voice pool: the first voiceCount_ records are in use; the array never moves.
    int32_t voiceCount_ = 0;
    Voice voices_[kMaxVoices];
    // Pitch offsets in semitones.
    float bend_ = 0;
    float tune_ = 0;
    float bendRange_ = 0;
    float transpose_ = 0;
    NoteBookkeeping notes_;
    uint8_t globalValues_[kGlobalParamCount] = {};
    int32_t currentProgram_ = 0;
};
