#pragma once

// COM basics, the OLE data-transfer interfaces and the shell's drop list:
// what a drop target reads from the object dragged onto a window. Interfaces
// are abstract classes whose virtual tables follow the COM slot order.

#include "platform/windows/win32/win32_base.h"

#define S_FALSE ((HRESULT)1)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_UNEXPECTED ((HRESULT)0x8000FFFF)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define DV_E_FORMATETC ((HRESULT)0x80040064)

struct GUID {
	DWORD Data1;
	WORD Data2;
	WORD Data3;
	BYTE Data4[8];
};
static_assert(sizeof(GUID) == 16);
typedef GUID IID;
typedef GUID CLSID;
typedef const IID &REFIID;
bool IsEqualGUID(const GUID &p_a, const GUID &p_b);

extern const IID IID_IUnknown;
extern const IID IID_IDropTarget;

struct IUnknown {
	virtual HRESULT QueryInterface(REFIID p_riid, void **r_object) = 0;
	virtual ULONG AddRef() = 0;
	virtual ULONG Release() = 0;
};

// Movable global memory: the block behind an HGLOBAL of a data transfer.
typedef HANDLE HGLOBAL;
#define GMEM_MOVEABLE 0x2u
#define GMEM_ZEROINIT 0x40u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
HGLOBAL GlobalAlloc(UINT p_flags, SIZE_T p_bytes);
LPVOID GlobalLock(HGLOBAL p_memory);
BOOL GlobalUnlock(HGLOBAL p_memory);
SIZE_T GlobalSize(HGLOBAL p_memory);
HGLOBAL GlobalFree(HGLOBAL p_memory);

struct ISequentialStream : public IUnknown {
	virtual HRESULT Read(void *r_buffer, ULONG p_bytes, ULONG *r_read) = 0;
	virtual HRESULT Write(const void *p_buffer, ULONG p_bytes, ULONG *r_written) = 0;
};
// The remaining IStream slots are never called by the engine; a stream object
// only has to answer Read.
struct IStream : public ISequentialStream {};

#define CF_TEXT 1u
#define CF_DIB 8u
#define CF_UNICODETEXT 13u
#define CF_HDROP 15u
typedef WORD CLIPFORMAT;
// Named formats share one process-wide table, numbered from 0xC000 as the
// system numbers them.
UINT RegisterClipboardFormatA(LPCSTR p_name);

#define DVASPECT_CONTENT 1u
#define TYMED_NULL 0u
#define TYMED_HGLOBAL 1u
#define TYMED_ISTREAM 4u

struct DVTARGETDEVICE;
struct FORMATETC {
	CLIPFORMAT cfFormat;
	DVTARGETDEVICE *ptd;
	DWORD dwAspect;
	LONG lindex;
	DWORD tymed;
};
static_assert(sizeof(FORMATETC) == 32);

struct STGMEDIUM {
	DWORD tymed;
	union {
		HGLOBAL hGlobal;
		IStream *pstm;
	};
	IUnknown *pUnkForRelease;
};
static_assert(sizeof(STGMEDIUM) == 24);
// Frees the medium's storage (or hands it to pUnkForRelease) and clears it.
void ReleaseStgMedium(STGMEDIUM *p_medium);

struct IDataObject : public IUnknown {
	virtual HRESULT GetData(FORMATETC *p_format, STGMEDIUM *r_medium) = 0;
	virtual HRESULT GetDataHere(FORMATETC *p_format, STGMEDIUM *r_medium) = 0;
	virtual HRESULT QueryGetData(FORMATETC *p_format) = 0;
};

struct POINTL {
	LONG x;
	LONG y;
};
#define DROPEFFECT_NONE 0u
#define DROPEFFECT_COPY 1u

struct IDropTarget : public IUnknown {
	virtual HRESULT DragEnter(IDataObject *p_data, DWORD p_key_state, POINTL p_point, DWORD *r_effect) = 0;
	virtual HRESULT DragOver(DWORD p_key_state, POINTL p_point, DWORD *r_effect) = 0;
	virtual HRESULT DragLeave() = 0;
	virtual HRESULT Drop(IDataObject *p_data, DWORD p_key_state, POINTL p_point, DWORD *r_effect) = 0;
};

// The shell's drop list (CF_HDROP): this header, then the paths, each ended
// by a null, the list ended by one more null; fWide marks UTF-16 paths.
struct DROPFILES {
	DWORD pFiles;
	POINTL pt;
	BOOL fNC;
	BOOL fWide;
};
static_assert(sizeof(DROPFILES) == 20);
typedef HANDLE HDROP;
// p_index 0xFFFFFFFF asks for the count; a null buffer asks for the length
// of path p_index without its null.
UINT DragQueryFileW(HDROP p_drop, UINT p_index, LPWSTR r_buffer, UINT p_capacity);

// Virtual files (FileGroupDescriptorW): descriptors of files that exist only
// inside the dragging program.
#define FD_ATTRIBUTES 0x4u
struct SIZEL {
	LONG cx;
	LONG cy;
};
struct FILEDESCRIPTORW {
	DWORD dwFlags;
	GUID clsid;
	SIZEL sizel;
	POINTL pointl;
	DWORD dwFileAttributes;
	FILETIME ftCreationTime;
	FILETIME ftLastAccessTime;
	FILETIME ftLastWriteTime;
	DWORD nFileSizeHigh;
	DWORD nFileSizeLow;
	WCHAR cFileName[MAX_PATH];
};
static_assert(sizeof(FILEDESCRIPTORW) == 592);
struct FILEGROUPDESCRIPTORW {
	UINT cItems;
	FILEDESCRIPTORW fgd[1];
};

// COM apartments, class objects and task memory.
typedef const GUID &REFCLSID;
#define COINIT_APARTMENTTHREADED 0x2u
#define COINIT_MULTITHREADED 0x0u
#define CLSCTX_ALL 0x17u
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154)
HRESULT CoInitializeEx(LPVOID p_reserved, DWORD p_flags);
void CoUninitialize();
// Creates the classes the layer serves (the audio endpoint enumerator).
HRESULT CoCreateInstance(REFCLSID p_clsid, IUnknown *p_outer, DWORD p_context, REFIID p_riid, void **r_object);
LPVOID CoTaskMemAlloc(SIZE_T p_bytes);
void CoTaskMemFree(LPVOID p_memory);

// Property values (only the wide-string kind is produced here).
typedef WORD VARTYPE;
#define VT_EMPTY 0
#define VT_LPWSTR 31
struct PROPVARIANT {
	VARTYPE vt;
	WORD wReserved1;
	WORD wReserved2;
	WORD wReserved3;
	union {
		LPWSTR pwszVal;
		ULONGLONG uhVal;
	};
	ULONGLONG padding; // the union's larger members
};
static_assert(sizeof(PROPVARIANT) == 24);
void PropVariantInit(PROPVARIANT *r_value);
HRESULT PropVariantClear(PROPVARIANT *p_value);

struct PROPERTYKEY {
	GUID fmtid;
	DWORD pid;
};
typedef const PROPERTYKEY &REFPROPERTYKEY;
#define STGM_READ 0x0u

struct IPropertyStore : public IUnknown {
	virtual HRESULT GetCount(DWORD *r_count) = 0;
	virtual HRESULT GetAt(DWORD p_index, PROPERTYKEY *r_key) = 0;
	virtual HRESULT GetValue(REFPROPERTYKEY p_key, PROPVARIANT *r_value) = 0;
};

// The critical section of the synchronisation family: a recursive lock.
struct CRITICAL_SECTION {
	void *lock;
};
void InitializeCriticalSection(CRITICAL_SECTION *r_section);
void DeleteCriticalSection(CRITICAL_SECTION *p_section);
void EnterCriticalSection(CRITICAL_SECTION *p_section);
void LeaveCriticalSection(CRITICAL_SECTION *p_section);
