// The document of one open module file: it owns the module and the mixer that renders
// it for its whole life, and never writes its file.
#pragma once

#include "app/document.h"
#include "engine/song_timeline.h"

class CModule;
class CMixer;

class CKELPADoc : public CDocument {
public:
    CKELPADoc() = default;
    // Frees the module and the mixer under the player lock: the streaming timer may be
    // rendering at that moment.
    ~CKELPADoc() override;

    // Chooses the format by the extension, makes the mixer, loads, checks and starts the
    // module and binds it to the mixer, then measures the song; false at the first
    // failure, with no message.
    bool OnOpenDocument(const QString& path) override;

    // Save and Save As stay disabled.
    bool OnUpdateCommand(CommandUI& ui) override;

    CModule* m_pModule = nullptr;
    CMixer* m_pMixer = nullptr;
    // The song's length and where its orders start, measured once at the open (for the
    // desktop's media controls).
    SongTimeline m_timeline;
};
