#pragma once
// The program's five windows, each one global instance created at start-up
// (About, Help and the numbering dialog when first shown) and destroyed only
// when the program ends.

namespace platform {
class Messages;
}

class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;

extern TForm1 *Form1; // main window
extern TForm2 *Form2; // About, null until first shown
extern TForm3 *Form3; // Help, null until first shown
extern TForm4 *Form4; // sample numbering, null until first shown
extern TForm5 *Form5; // splash

namespace app {

// Creates the windows in the start-up order Form1, Form5, each completely
// before the next; the main window's FormCreate runs inside its creation,
// before any other window exists. The splash is visible from its creation.
// Form2 (About), Form3 (Help) and Form4 (sample numbering) are created when
// the main window first shows them. Only closing the main window ends the
// program.
void createForms(platform::Messages &messages);
void destroyForms();

} // namespace app
