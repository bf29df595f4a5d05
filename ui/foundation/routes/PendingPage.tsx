import { PageHeader } from '../shell/PageHeader';

/** A space page whose content arrives with its own feature; until then only its header bar shows. */
export function PendingPage({ title }: { title: string }) {
  return <PageHeader title={title} />;
}
