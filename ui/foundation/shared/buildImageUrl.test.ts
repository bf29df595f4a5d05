import { describe, expect, it } from 'vitest';
import { buildImageUrl, pictureSizes, type ImageEnvironment } from './buildImageUrl';

const env: ImageEnvironment = {
  origin: 'https://app.example',
  devicePixelRatio: 2,
  enabled: true,
  productionHosts: [],
};
const square = { width: pictureSizes.md, height: pictureSizes.md, fit: 'cover' };

describe('buildImageUrl', () => {
  it.each([
    ['an empty URL', '', square, ''],
    ['a bare relative path', 'avatars/a.png', square, 'avatars/a.png'],
    ['another origin', 'https://cdn.other/a.png', square, 'https://cdn.other/a.png'],
    ['a protocol-relative other host', '//cdn.other/a.png', square, '//cdn.other/a.png'],
    ['a data URL', 'data:image/png;base64,AAAA', square, 'data:image/png;base64,AAAA'],
    [
      'an already resized path',
      '/cdn-cgi/image/width=1/a.png',
      square,
      '/cdn-cgi/image/width=1/a.png',
    ],
    ['an unsupported extension', '/files/a.svg', square, '/files/a.svg'],
    ['a path without extension', '/files/avatar', square, '/files/avatar'],
  ])('leaves %s unchanged', (_, source, request, expected) => {
    expect(buildImageUrl(source, request, env)).toBe(expected);
  });

  it.each([
    [
      'a root-relative picture with size, fit and dpr',
      '/avatars/Ada.JPG?v=2',
      square,
      '/cdn-cgi/image/width=32,height=32,fit=cover,dpr=2,format=auto/avatars/Ada.JPG?v=2',
    ],
    [
      'a same-origin absolute picture',
      'https://app.example/a/b.webp',
      { width: 19.6 },
      'https://app.example/cdn-cgi/image/width=20,dpr=2,format=auto/a/b.webp',
    ],
    ['a picture without a size (no dpr)', '/a.png', {}, '/cdn-cgi/image/format=auto/a.png'],
    [
      'a request with invalid sizes',
      '/a.gif',
      { width: -3, height: Number.NaN, fit: 'cover' },
      '/cdn-cgi/image/fit=cover,format=auto/a.gif',
    ],
  ])('rewrites %s', (_, source, request, expected) => {
    expect(buildImageUrl(source, request, env)).toBe(expected);
  });

  it.each([
    [1, 'width=20,format=auto'],
    [1.25, 'width=20,dpr=2,format=auto'],
    [4, 'width=20,dpr=3,format=auto'],
  ])('rounds the device pixel ratio %d up and clamps it to 3', (ratio, options) => {
    const url = buildImageUrl('/a.png', { width: 20 }, { ...env, devicePixelRatio: ratio });
    expect(url).toBe(`/cdn-cgi/image/${options}/a.png`);
  });

  it('treats configured production hosts and their subdomains as its own', () => {
    const production = { ...env, productionHosts: ['example.org'] };
    expect(buildImageUrl('https://img.example.org/a.png', {}, production)).toBe(
      'https://img.example.org/cdn-cgi/image/format=auto/a.png',
    );
    expect(buildImageUrl('https://badexample.org/a.png', {}, production)).toBe(
      'https://badexample.org/a.png',
    );
  });

  it('changes nothing when image transforms are switched off', () => {
    expect(buildImageUrl('/a.png', square, { ...env, enabled: false })).toBe('/a.png');
  });
});
