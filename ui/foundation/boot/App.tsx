/** The application root. */
export function App() {
  return (
    <main className="flex h-full flex-col items-center justify-center gap-3 bg-[#12261d] text-white">
      <h1 data-testid="product-name" className="font-sans text-5xl font-extrabold tracking-tight">
        Banterly
      </h1>
      <p className="font-mono text-sm text-white/70">Team chat, on your desktop.</p>
    </main>
  );
}
