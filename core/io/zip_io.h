#pragma once

// minizip I/O routed through a FileAccess slot the caller owns, for the ZIP
// reader and writer classes: the archive may live anywhere FileAccess
// reaches, packs included. Positions are minizip's 32-bit ones (archives up
// to 4 GiB).

#include "core/io/file_access.h"

#include <minizip/ioapi.h>

// Each takes the slot (a Ref<FileAccess> *) as its opaque pointer; the
// stream handle open returns is that same slot.
voidpf zipio_open(voidpf p_opaque, const char *p_fname, int p_mode);
uLong zipio_read(voidpf p_opaque, voidpf p_stream, void *p_buf, uLong p_size);
uLong zipio_write(voidpf p_opaque, voidpf p_stream, const void *p_buf, uLong p_size);
long zipio_tell(voidpf p_opaque, voidpf p_stream);
long zipio_seek(voidpf p_opaque, voidpf p_stream, uLong p_offset, int p_origin);
int zipio_close(voidpf p_opaque, voidpf p_stream);
int zipio_testerror(voidpf p_opaque, voidpf p_stream);

// For the decompression streams: cleared blocks from the engine's allocator.
voidpf zipio_alloc(voidpf p_opaque, uInt p_items, uInt p_size);
void zipio_free(voidpf p_opaque, voidpf p_ptr);

// The table over p_data; the library in use has no allocation members, so
// the pair above is for callers that set up their own streams.
zlib_filefunc_def zipio_create_io(Ref<FileAccess> *p_data);
