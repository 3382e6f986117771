#pragma once
// Plays the UI shell's sound files through Qt Multimedia: one loaded effect per file, kept for
// the next time, so a ringing ticker does not parse its file again. Installed by the program as
// CZelSound's player for as long as the object lives.

#include <QObject>

#include <map>
#include <string>

class QSoundEffect;

class CSoundEffects : public QObject {
public:
    CSoundEffects();
    ~CSoundEffects() override;

    // Starts the file's sound (a sound still loading plays once it is loaded); an empty name
    // stops every sound that plays.
    void Play(const std::string& file);
    // The effect made for a file, null before its first play.
    QSoundEffect* EffectOf(const std::string& file) const;

private:
    std::map<std::string, QSoundEffect*> m_effects;
};
