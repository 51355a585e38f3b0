// Built only into sanitizer builds. Fontconfig, under Pango's default font map, keeps its pattern
// and language-set caches for the whole life of the process and frees them at no exit, so
// LeakSanitizer would fail every program that measured a label; libdbus, which SDL2 opens for the
// window's input method and screen saver, keeps its connection buffers the same way (SDL 2.26 has
// no way to shut it down). They are not ours to free; our own leaks never pass through them and
// are still reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}
