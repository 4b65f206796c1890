// Counting what the page loads from elsewhere. A custom scheme's URL has the opaque origin
// "null", so origins are compared as scheme and host rather than through URL.origin.
export function isOutbound(address: string, pageAddress: string): boolean {
  let url: URL;
  try {
    url = new URL(address, pageAddress);
  } catch {
    return false;
  }
  if (url.protocol === 'blob:' || url.protocol === 'data:') return false;
  const page = new URL(pageAddress);
  return url.protocol !== page.protocol || url.host !== page.host;
}

export interface ResourceEntry {
  name: string;
  transferSize?: number;
  encodedBodySize?: number;
}

export function outboundBytes(entry: ResourceEntry, pageAddress: string): number {
  if (!isOutbound(entry.name, pageAddress)) return 0;
  return Math.max(entry.transferSize ?? 0, entry.encodedBodySize ?? 0, 1);
}

// Follows every resource entry, including those from before the call and those the browser's
// timing buffer would have dropped once full.
export function watchOutboundBytes(onTotal: (bytes: number) => void): () => void {
  let total = 0;
  const observer = new PerformanceObserver((list) => {
    let added = 0;
    for (const entry of list.getEntries()) {
      added += outboundBytes(entry as PerformanceResourceTiming, location.href);
    }
    if (added > 0) {
      total += added;
      onTotal(total);
    }
  });
  observer.observe({ type: 'resource', buffered: true });
  return () => observer.disconnect();
}
