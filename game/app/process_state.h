// Everything the game keeps for the whole process, put back as it is when the process starts:
// the globals, the app configuration, the bridges' remembered values, the game log's sink, no
// host activity, and the engine services the game leans on (director, audio, store, files,
// random sources, opened links). Decoded pictures stay cached: they hold nothing but the files'
// pixels. Test fixtures call it before each test so that a whole test binary runs like one test
// per process.
#pragma once

void ResetToProcessStart();
