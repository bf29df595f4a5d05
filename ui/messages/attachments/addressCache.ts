/** A short-lived download address and when it stops working. */
export interface FileAddress {
  url: string;
  expiresAt: string;
}

/** How long before its expiry a cached address is no longer handed out. */
export const addressMarginMs = 20_000;

/** Remembers thumbnail addresses per attachment and width until shortly before they expire. */
export class AddressCache {
  private readonly entries = new Map<string, FileAddress>();

  private static key(attachmentId: string, width: number): string {
    return `${attachmentId}:${Math.ceil(width)}`;
  }

  /** The cached address, while more than the margin is left before it expires. */
  get(attachmentId: string, width: number, now: number): string | null {
    const entry = this.entries.get(AddressCache.key(attachmentId, width));
    if (!entry) return null;
    const expires = Date.parse(entry.expiresAt);
    return Number.isFinite(expires) && expires - now > addressMarginMs ? entry.url : null;
  }

  /** Keeps an address for an attachment and width. */
  set(attachmentId: string, width: number, address: FileAddress): void {
    this.entries.set(AddressCache.key(attachmentId, width), address);
  }

  /** Drops every cached address of an attachment (its thumbnail failed to load). */
  forget(attachmentId: string): void {
    for (const key of [...this.entries.keys()]) {
      if (key.startsWith(`${attachmentId}:`)) this.entries.delete(key);
    }
  }
}
