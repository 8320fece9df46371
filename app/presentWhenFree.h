#pragma once

#include "ui/ViewController.h"

#include <memory>

// Presents `controller` from `from` once nothing is over `from` any more (a picker fading out, an
// alert the user has not closed yet), so that an answer that comes late never pushes aside what
// the user is looking at. Dropped when `from` goes first.
void presentWhenFree(ui::ViewController &from, std::unique_ptr<ui::ViewController> controller);
