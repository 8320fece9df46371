// The extension's entry: the host calls it once after loading the library, and it hands over the
// one widget. Nothing runs before that: no shared instance exists until a view needs the store.
#include "LumquistWidget.h"

extern "C" __attribute__((visibility("default"))) void
WidgetExtensionMain(widgetkit::WidgetExtension &extension) {
    LumquistWidget::main<LumquistWidget>(extension);
}
