// The streaming driver: keeps the sound device's looping buffer filled with the
// active song from a periodic timer thread, and carries the commands that act on the
// stream. The main frame of the desktop application extends it; everything it needs
// of the user-interface thread goes through DriverHost.
#pragma once

#include <cstdint>

#include "module/status.h"

class CModule;
class CMixer;
class CSoundDevice;
class CKELPAView;

// What the driver needs of the user-interface side. The shell implements it with Qt;
// tests implement it with a recorder.
class DriverHost {
public:
    virtual ~DriverHost() = default;
    // The main window, for the cooperative level (opaque to the driver).
    virtual void* MainWindow() = 0;
    // A message box with an OK button (the play-state count message).
    virtual void ShowMessage(const char* text) = 0;
    // The modal "Secondary Buffer Size" dialog showing `sizeKB`; true and the new value on OK.
    virtual bool AskBufferSize(uint32_t& sizeKB) = 0;
    // Queues WM_SONG_POSITION to the view without waiting. Called on the timer thread.
    virtual void PostSongPosition(CKELPAView* view) = 0;
};

// Process-wide state of the active song and the ring, read and written under the player lock.
extern CModule* g_pActiveModule;
extern CMixer* g_pActiveMixer;
extern CKELPAView* g_pActiveView;

// The 13 cue points (order index, row) that sound effects start from.
struct Cue {
    uint8_t order;
    uint8_t row;
};
constexpr int kCueCount = 13;
extern const Cue kCueTable[kCueCount];

// The C runtime's rand(): 0..32767, never seeded, so the sequence repeats from run to run.
int KelpaRand();

class CStreamDriver {
public:
    explicit CStreamDriver(DriverHost& host);
    virtual ~CStreamDriver();
    CStreamDriver(const CStreamDriver&) = delete;
    CStreamDriver& operator=(const CStreamDriver&) = delete;

    Status StartSound(uint32_t sizeKB);
    Status StopSound();
    Status RestartSound();
    Status ResumeOutput();
    Status SilenceOutput();

    // "&S3M" menu commands and command 32776.
    void OnNextOrder();
    bool OnUpdateNextOrder();         // enabled?
    void OnClearBuffer();
    void OnSecondaryBuffer();
    bool OnUpdateSecondaryBuffer();   // checked?
    void OnSecondarySize();
    void OnRandomCue();

    // Smallest and largest ring the fill loop can take, in KB.
    static constexpr uint32_t kMinSizeKB = 16;
    static constexpr uint32_t kMaxSizeKB = 1024;

    uint32_t m_nTimerID = 0;
    uint32_t m_nTimerPeriod = 0;
    CSoundDevice* m_pSoundDevice = nullptr;
    uint8_t m_bSecondaryBuffer = 0;

protected:
    DriverHost& m_host;
};
