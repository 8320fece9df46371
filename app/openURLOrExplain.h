#pragma once

#include "Services.h"
#include "ui/ViewController.h"

#include <QUrl>

// Opens `url` through `services`; when the desktop has no program for it (no mail program for a
// mailto: link, no web browser for a page), `presenter`, if still there, tells the user what is
// missing in an alert.
void openURLOrExplain(ui::ViewController &presenter, const Services &services, const QUrl &url);
