// Everything the game keeps for the whole process, put back as it is when the process starts:
// the globals, the bridges' remembered values, the game log's sink, and the engine services the
// game leans on (director, audio, store, pictures, files, random sources, opened links). Test
// fixtures call it before each test so that a whole test binary runs like one test per process.
#pragma once

void ResetToProcessStart();
