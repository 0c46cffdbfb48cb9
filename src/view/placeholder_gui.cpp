// Keeps tundrix_gui a valid library while it holds no other source.
