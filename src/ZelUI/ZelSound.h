#pragma once
// The one way the UI shell plays a sound file, asynchronously. A missing file plays nothing.
// The main program installs its Qt Multimedia player; without a player a present file rings the
// system bell; tests install a player that records what would have played.

#include "ZelUIApi.h"

#include <functional>
#include <string>

class ZEL_UI_API CZelSound {
public:
    using Player = std::function<void(const std::string& file)>;

    static void Play(const std::string& file);
    // Replaces the player of existing files; an empty one restores the system bell.
    static void SetPlayer(Player player);
};
