#pragma once
// Which menu file the menu tree editor edits.

class QWidget;

// 1 (Data/ZelMenu.xml) when that is the only menu file; with a second one (Data/ZelMenuDKS.xml,
// plain or packed) the user picks: 1 or 2, 0 when cancelled.
int ChooseMenuMedia(QWidget* parent);
