#pragma once

// File accessor: one object stands for one open file. Concrete accessors
// (disk files, files inside a pack, memory) implement the reads.

#include "core/object/ref_counted.h"

class FileAccess : public RefCounted {
	VNCLASS(FileAccess, RefCounted);

public:
	virtual bool is_open() const = 0;
	// True once a read has asked for more bytes than remained; reading the
	// last byte exactly does not set it.
	virtual bool eof_reached() const = 0;
	// Bytes stored at p_dst, at most p_length, fewer when the file ends first;
	// -1 when the file is not open or p_dst is null for a positive length.
	virtual int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const = 0;
	// The next byte, 0 at the end of the file.
	virtual uint8_t get_8() const;
};
