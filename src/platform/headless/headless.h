// What the headless backend's parts tell each other.
#pragma once

// Runs the dialog shown since the last frame, if any, and completes it. 1 when one ran.
int headlessAnswerDialog();
// Hands the open audio device the frames that play up to this time (milliseconds of the
// backend's clock).
void headlessPumpAudio(double nowMs);
