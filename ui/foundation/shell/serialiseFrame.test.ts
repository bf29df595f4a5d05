import { afterEach, describe, expect, it, vi } from 'vitest';
import { frameCopyLimit } from '../boot/frameCopy';
import { keepFrameCopy, serialiseFrame, storedFrameCopy, watchFrame } from './serialiseFrame';

const sheet = '/assets/index-abc.css';
const html = '<div class="flex h-full">frame</div>';
const stored = storedFrameCopy(sheet, html);

function frameOf(markup: string): HTMLElement {
  const host = document.createElement('div');
  host.innerHTML = markup;
  document.body.append(host);
  return host.firstElementChild as HTMLElement;
}

const pane = (element: Element) => element.localName === 'main';

afterEach(() => {
  document.body.innerHTML = '';
});

describe('serialiseFrame', () => {
  it.each<[string, string, string]>([
    [
      'keeps plain markup with its classes and styles',
      '<div class="a b" style="color: red"><span>Hi</span></div>',
      '<div class="a b" style="color: red"><span>Hi</span></div>',
    ],
    [
      'drops scripts, frames and templates with what they hold',
      '<div><script>alert(1)</script><iframe src="x"></iframe><template><b>t</b></template><object></object>ok</div>',
      '<div>ok</div>',
    ],
    [
      'drops handlers, ids, links, tab stops and values',
      '<div><a href="/x" id="l" onclick="go()" tabindex="0" title="t">L</a><input id="q" value="secret" placeholder="Search" type="text" autocomplete="off"></div>',
      '<div><a>L</a><input placeholder="Search" type="text"></div>',
    ],
    [
      'keeps image sources only of plain kinds',
      '<div><img src="https://cdn.example/a.png" alt=""><img src="javascript:alert(1)"><img src="//evil.example/x.png"><img src="data:image/svg+xml,&lt;svg&gt;"><img src="/assets/a.svg"></div>',
      '<div><img src="https://cdn.example/a.png" alt=""><img><img><img><img src="/assets/a.svg"></div>',
    ],
    [
      'drops styles that fetch or run anything',
      '<div style="background: url(https://x/y)">a</div><p style="color: blue">b</p>',
      '<div>a</div><p style="color: blue">b</p>',
    ],
    [
      'keeps the aria and data attributes that styles select on',
      '<button aria-current="page" data-state="open" data-x&quot;="1" type="button">B</button>',
      '<button aria-current="page" data-state="open" type="button">B</button>',
    ],
    [
      'escapes text and attribute values',
      '<div title="x" class="a&quot;b">&lt;img src=x onerror=alert(1)&gt; &amp;</div>',
      '<div class="a&quot;b">&lt;img src=x onerror=alert(1)&gt; &amp;</div>',
    ],
    [
      'keeps the main pane empty',
      '<div><nav>Side</nav><main class="flex-1"><p>Message</p></main></div>',
      '<div><nav>Side</nav><main class="flex-1"></main></div>',
    ],
    [
      'keeps live regions empty',
      '<header><div role="status" aria-live="polite" class="n"><span>You are offline</span></div><p aria-live="polite">Saved</p></header>',
      '<header><div role="status" aria-live="polite" class="n"></div><p aria-live="polite"></p></header>',
    ],
    [
      'keeps icons with their drawing attributes',
      '<span><svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" stroke-width="2" onload="x()"><path d="M5 12h14"></path><use href="#a"></use><foreignObject><div>x</div></foreignObject></svg></span>',
      '<span><svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" stroke-width="2"><path d="M5 12h14"></path></svg></span>',
    ],
    [
      'drops comments and elements of unknown kinds',
      '<div><!-- note --><custom-thing>x</custom-thing><video src="a.mp4"></video>y</div>',
      '<div>y</div>',
    ],
  ])('%s', (_, markup, expected) => {
    const root = document.createElement('section');
    root.innerHTML = markup;
    const out = serialiseFrame(root, pane);
    expect(out).toBe(`<section>${expected}</section>`);
  });

  it('gives markup that parses back to the same elements, and nothing that runs', () => {
    const root = frameOf(
      '<div class="frame"><header><form role="search"><input type="text" placeholder="Search"></form></header><main><b>x</b></main></div>',
    );
    const copy = document.createElement('div');
    copy.innerHTML = serialiseFrame(root, pane);
    expect(copy.querySelectorAll('*').length).toBe(5);
    expect(copy.querySelector('[onclick],[href],[id],script')).toBeNull();
  });
});

describe('watchFrame', () => {
  async function settle() {
    await new Promise((resolve) => setTimeout(resolve, 0));
  }

  it('tells of changes beside the main pane, including new parts, and not of the pane itself', async () => {
    const root = frameOf(
      '<div><header><span>Top</span></header><div class="row"><nav><a>one</a></nav><main><p>m</p></main></div></div>',
    );
    const main = root.querySelector('main') as Element;
    const changed = vi.fn();
    const stop = watchFrame(root, main, changed);

    main.append(document.createElement('p'));
    (main.firstElementChild as Element).textContent = 'edited';
    await settle();
    expect(changed).not.toHaveBeenCalled();

    (root.querySelector('nav a') as Element).textContent = 'two';
    await settle();
    expect(changed).toHaveBeenCalledTimes(1);

    const aside = document.createElement('aside');
    root.querySelector('.row')?.prepend(aside);
    await settle();
    expect(changed).toHaveBeenCalledTimes(2);
    aside.textContent = 'new part';
    await settle();
    expect(changed).toHaveBeenCalledTimes(3);

    root.setAttribute('style', 'border-top-color: red');
    await settle();
    expect(changed).toHaveBeenCalledTimes(4);

    stop();
    (root.querySelector('header span') as Element).textContent = 'after';
    await settle();
    expect(changed).toHaveBeenCalledTimes(4);
  });
});

describe('keepFrameCopy', () => {
  it("stores the copy under its person's key, and a too large one erases the older copy", () => {
    keepFrameCopy(localStorage, 'u1', sheet, html);
    expect(localStorage.getItem('snapshot:frame-u1')).toBe(stored);
    keepFrameCopy(localStorage, 'u1', sheet, 'x'.repeat(frameCopyLimit));
    expect(localStorage.getItem('snapshot:frame-u1')).toBeNull();
  });

  it('leaves an unchanged copy alone, and gives up quietly on full storage', () => {
    const writes: string[] = [];
    const storage = {
      getItem: (key: string) => localStorage.getItem(key),
      setItem: (key: string, value: string) => {
        writes.push(key);
        if (writes.length > 1) throw new Error('QuotaExceededError');
        localStorage.setItem(key, value);
      },
      removeItem: (key: string) => localStorage.removeItem(key),
    };
    keepFrameCopy(storage, 'u1', sheet, html);
    keepFrameCopy(storage, 'u1', sheet, html);
    expect(writes).toEqual(['snapshot:frame-u1']);
    expect(() => keepFrameCopy(storage, 'u1', sheet, `${html}!`)).not.toThrow();
    expect(localStorage.getItem('snapshot:frame-u1')).toBe(stored);
    expect(() => keepFrameCopy(null, 'u1', sheet, html)).not.toThrow();
  });
});
