#pragma once

// The file layer in one include: names, open handles, files for reading,
// writing and replacing.
#include "files/file_handle.h"
#include "files/file_names.h"
#include "files/input_file.h"
#include "files/output_file.h"
#include "files/replacement_file.h"
