import { useParams } from 'react-router';
import { PageHeader } from '../../foundation/shell/PageHeader';
import { ThreadView } from './ThreadView';

/** The thread route: a header "Thread" over the whole thread of the message in the address. */
export function ThreadRoute() {
  const { messageId = '' } = useParams();
  return (
    <div className="flex h-full min-h-0 flex-1 flex-col">
      <PageHeader title="Thread" />
      <ThreadView key={messageId} messageId={messageId} />
    </div>
  );
}
