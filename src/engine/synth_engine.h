/*
 * Declares the engine that turns parameter changes and MIDI messages into the state of a fixed
 * pool of voices. Program parameters live in the program store and are copied into voices on
 * loading, while global settings are kept as steps and as the values derived from them. Note logic
 * picks a voice, the voice operations drive it, and refreshPitches combines its note with the
 * shared offsets. Calls that rebuild voices also cut whatever those voices were playing.
 */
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
    // Global parameters are numbered from here, so subtracting this gives the index into
    // globalSteps.
    static constexpr int kFirstGlobal = param::kNotelogic;

    SynthEngine();
    SynthEngine(const SynthEngine&) = delete;
    SynthEngine& operator=(const SynthEngine&) = delete;

    // Parameters and programs.
    void setParameterValue(int index, int step, int32_t program);
    // Returns 0 for an index out of range and ignores program for global settings.
    int getParameterValue(int index, int32_t program);
    // Writes the stored program too, not just the voices in use that play it.
    void applyParameterToVoices(int index, int value, int32_t program);
    void selectProgram(int32_t program);
    int32_t currentProgram() const { return selectedProgram; }
    // Writing through this changes the store alone; voices take up the new values at their next
    // program load.
    ProgramStore& programs() { return programStore; }
    const uint8_t* globalValues() const { return globalSteps; }

    // Engine state.
    void setSampleRate(float rate);
    float sampleRate() const { return rateTables.sampleRate; }
    // Ignores counts of 0 or less and caps larger ones at kMaxVoices; voices are rebuilt even if
    // the count stays the same.
    void setVoiceCount(int count);
    int voiceCount() const { return voicesInUse; }
    void setVolume(int32_t step);
    void reset();
    bool clipOutput() const { return clipping; }
    void setClipOutput(bool on) { clipping = on; }
    const RateTables& tables() const { return rateTables; }
    float bend() const { return bendSemitones; }
    float tune() const { return tuneSemitones; }
    float bendRange() const { return bendRangeSemitones; }
    float transpose() const { return transposeSemitones; }

    // MIDI and audio.
    void handleMidiMessage(uint32_t message);
    void renderBlock(float* left, float* right, int32_t frames);

    // Voice operations; v is a voice number below the voice count.
    Voice& voice(int v) { return voicePool[v]; }
    int voiceProgram(int v) const { return voicePool[v].program; }
    void loadProgramIntoVoice(int v, int32_t program);
    float voiceNote(int v) const { return voicePool[v].note; }
    void setVoicePitch(int v, float pitch);
    void startVoiceNote(int v, int note, bool retrigger);
    void triggerVoice(int v, int note, int velocity);
    void releaseVoice(int v);
    void stopAllVoices();
    bool isVoiceGateOn(int v) const { return voicePool[v].gate != 0; }
    // Not const, because asking may retire a voice that has faded out.
    bool isVoiceSounding(int v) { return ::isVoiceSounding(voicePool[v]); }
    // Voices still sounding; counting retires none, so it never changes the sound.
    int countSoundingVoices() const;
    // Changes the voice only; the stored program keeps its value.
    void applyVelocityRoute(int v, int velocity, int parameter, int scale, int offset);
    void refreshPitches();

    // Note logic.
    const NoteBookkeeping& notes() const { return noteState; }
    void resetNoteState();
    // The result means a key only while at least one is held.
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
    // Also moves nextVoice on by one, whichever voice v is.
    void assignNoteToVoice(int v, int note, int velocity);
    void renderVoice(Voice& voice, NoiseStream& noise, float* left, float* right, int32_t frames);
    void renderVoiceGroups(Voice* const voices[], int groupCount, float* left, float* right, int32_t frames);
    void rewriteHeldPositions();

    NoiseSource noiseSource;
    ProgramStore programStore;
    RateTables rateTables;
    // Remembered so that setVoiceCount can give rebuilt voices their gain.
    int32_t volumeStep = 0;
    bool clipping = true;
    // Voice pool: the first voicesInUse records are in use; the array never moves.
    int32_t voicesInUse = 0;
    // A voice is prepared with the address of its own frameNoise, so its record belongs to its
    // slot.
    Voice voicePool[kMaxVoices];
    // Pitch offsets in semitones.
    float bendSemitones = 0;
    float tuneSemitones = 0;
    float bendRangeSemitones = 0;
    float transposeSemitones = 0;
    NoteBookkeeping noteState;
    uint8_t globalSteps[kGlobalParamCount] = {};
    // Loaded into all voices in use on a program change; setNotelogic first resets it to voice 0's
    // program.
    int32_t selectedProgram = 0;
};
