// The state of the Caps Lock, Num Lock and Scroll Lock keys, as the keyboards' LEDs show
// it in /sys/class/leds; off where the system exposes no such LED.
#pragma once

enum class LockKey { Caps, Num, Scroll };

bool LockKeyOn(LockKey key);
