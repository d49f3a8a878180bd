// Focus cues as the window system shows them: a dialog opened from the keyboard shows its
// focused control's cue at once, one opened with the mouse from the first key that moves the
// focus on. Private to platform/.
#pragma once

class QPushButton;
class QWidget;

namespace focuscues {

// Starts following the application's input; once is enough, later calls do nothing.
void Watch();
// For a window about to be shown: its cues show from the start when the last input was a key.
void Prepare(QWidget* window);
// A push button that shows its cue whatever the style does for a default button.
void OnButton(QPushButton* button);

}  // namespace focuscues
