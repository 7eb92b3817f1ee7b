// zelvora-bench --plus: Zelvora Plus's bench, run from the bench's main.
#pragma once

// argv[1] is "--plus"; the options after it are Plus's own.
int PlusBenchMain(int argc, char** argv);
