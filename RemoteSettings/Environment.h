#pragma once

// The kinds of build.
enum class Environment { dev, appStore };
