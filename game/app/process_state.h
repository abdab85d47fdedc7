// Everything the game keeps for the whole process, put back as it is when the process starts:
// the globals, the app configuration, the bridges' remembered values, the game log's sink, no
// host activity, and the current engine reset (engine/engine.h: every service as freshly made; the
// decoded pictures stay cached, as they hold nothing but the files' pixels). Test fixtures call it
// before each test so that a whole test binary runs like one test per process.
#pragma once

void ResetToProcessStart();
